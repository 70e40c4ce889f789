#include "screens/screen_services.h"

SCREEN_SERVICES& ScreenServices() {
  static SCREEN_SERVICES services;
  return services;
}

std::vector<RECT>& TransitionRectStack() {
  static std::vector<RECT> stack;
  return stack;
}
