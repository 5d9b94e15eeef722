#include "AudioTestSupport.h"
