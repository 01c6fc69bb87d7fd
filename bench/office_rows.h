#pragma once
// The rows of the benchmark's office, made as an office makes them: each car's contracts one
// after the other (the next one starts after the car came back from the last, and after the
// day it was due back), every return later than its start, at most one open contract a car,
// every settlement before the office's moment; an action log of what was done, in the order it
// was done.
#include "bench_database.h"

class RowSink;

void fillOffice(RowSink& sink, const BenchSize& size);
