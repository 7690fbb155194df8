#pragma once

/// The wall-clock time in seconds, to the microsecond. Only differences are meaningful.
double Time();
