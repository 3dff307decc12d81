// The one source of a precompiled-header donor target (cmake/Torvale.cmake): compiling it builds
// the precompiled header that every library, test and benchmark target reuses.
