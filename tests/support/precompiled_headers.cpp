// The translation unit that precompiles the test framework's headers for every test program
// (cmake/testing.cmake); it has no code of its own.
