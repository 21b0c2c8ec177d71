// strcmp for the movie fuzz programs, in place of the sanitizer's. The movie library finds its
// options by name: opening a stream's decoder walks every option of the decoder's context,
// comparing names, a thousand comparisons a stream and run. Through the sanitizer's checks and
// the fuzzer's comparison hook that was a tenth of a run, spent on the library's own constant
// names (the library is not instrumented, so the hook's records led nowhere either). The
// sanitizer's strcmp is a weak definition: this one takes its place in the programs it is
// linked into, built without checks or coverage (see coverage_ignore.txt).
extern "C" __attribute__((no_sanitize("address", "undefined"))) int strcmp(const char* a,
                                                                           const char* b) {
  const auto* x = reinterpret_cast<const unsigned char*>(a);
  const auto* y = reinterpret_cast<const unsigned char*>(b);
  while (*x != 0 && *x == *y) {
    ++x;
    ++y;
  }
  return static_cast<int>(*x) - static_cast<int>(*y);
}
