// The core's one source.
