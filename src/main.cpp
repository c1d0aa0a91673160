/*
 * Hands the command line to run_application, then returns status 0.
 */
#include "startup.h"

int main(int argc, char** argv) {
  larkpost::run_application(argc, argv);
}
