// Linked into the display tests of sanitizer builds only. Mesa unloads its GL driver when the last
// context goes; LeakSanitizer then cannot name the driver's own leaks (it reports an unknown
// module) and the suppressions cannot match them. Keeping every library loaded lets them match.
extern "C" int dlclose(void*) { return 0; }
