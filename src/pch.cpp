// Holds a precompiled header that the libraries and tests of one group reuse.
