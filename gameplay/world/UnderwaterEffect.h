// An image effect of the underwater package on the camera: on or off.
#pragma once

struct UnderwaterEffect {
  bool enabled = false;
};
