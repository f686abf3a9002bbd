// A library that loads but is no plug-in: it exports a function, just not the entry points.

extern "C" int ravelhatch_not_an_entry_point() { return 0; }
