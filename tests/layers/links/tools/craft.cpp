// A tool's library.
