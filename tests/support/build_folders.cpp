/*
 * Returns the two folders the build defines, each string made on first call.
 */
#include "support/build_folders.h"

const std::string& SourceFolder() {
  static const std::string folder = HALVORINTH_SOURCE_DIR;
  return folder;
}

const std::string& BuildFolder() {
  static const std::string folder = HALVORINTH_BINARY_DIR;
  return folder;
}
