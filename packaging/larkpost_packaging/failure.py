"""The one error the packaging steps raise; the command-line tools print its text and stop."""


class PackagingError(Exception):
    pass
