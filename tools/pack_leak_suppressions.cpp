// The sanitizer build of the packer names the memory that libraries keep for
// the life of the process, so that its exit status stays honest when run
// without a suppression file, and a real leak still fails it.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions() {
  // Text rendering for the preview's slide numbers: fontconfig's caches.
  return "leak:libfontconfig.so\n";
}
#endif
