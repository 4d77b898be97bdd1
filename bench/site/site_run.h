#pragma once

#include "bench/site/site_process.h"
#include "bench/site/site_shape.h"

// The program watching the whole site from its start to its end, as a user runs it: its windows
// on the site's servers, passes every two seconds, then its Close button. Prints its figures on
// standard output and writes to `marks` (a pipe) the moment Close was pressed ("close NS") and the
// moment its window left the screen ("hidden NS"), on the machine's monotonic clock. Gives the
// program's exit code.
int RunProgramOnSite(int argc, char** argv, const SiteShape& shape, SiteProcess& site, int marks);
