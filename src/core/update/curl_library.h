#pragma once

#include <curl/curl.h>

#include <expected>
#include <string>

namespace larkpost::update {

// The libcurl functions the update client calls. libcurl is opened the first time an update
// request is made instead of being linked: with OpenSSL and the dozen libraries it brings along it
// would add some 17 ms to every start of the program, including a second launch that only hands
// its command line over.
struct CurlLibrary {
  CURL* (*easy_init)();
  CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
  CURLcode (*easy_perform)(CURL*);
  void (*easy_cleanup)(CURL*);
  const char* (*easy_strerror)(CURLcode);
  curl_slist* (*slist_append)(curl_slist*, const char*);
  void (*slist_free_all)(curl_slist*);
};

// Opens `soname` and initialises libcurl. Fails with "failed to load libcurl: " and the loader's
// message, or the name of a missing function.
[[nodiscard]] std::expected<CurlLibrary, std::string> load_curl_library(const char* soname);

// libcurl ("libcurl.so.4", the OpenSSL build), opened and initialised once for the process; any
// thread may call it, and a failure is reported to every caller.
[[nodiscard]] std::expected<const CurlLibrary*, std::string> curl_library();

}  // namespace larkpost::update
