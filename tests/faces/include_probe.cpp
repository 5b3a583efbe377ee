// Compiled with the application's include paths to see whether one header can be reached from there.
#include AZRO_PROBED_HEADER
