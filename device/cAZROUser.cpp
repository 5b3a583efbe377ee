/*
 * Destroys a user and frees its owned array with delete[].
 */
#include "device/cAZROUser.h"

cAZROUser::~cAZROUser() { delete[] mArrayPt; }
