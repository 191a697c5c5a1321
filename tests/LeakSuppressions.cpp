// Linked into every test program. LeakSanitizer asks for this function at start-up; it names
// system libraries only, never our own code: fontconfig keeps its font cache and pattern data
// for the life of the process on purpose.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
