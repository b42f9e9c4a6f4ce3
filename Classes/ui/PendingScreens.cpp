#include "ui/PendingScreens.h"

// Empty until each screen is built.
