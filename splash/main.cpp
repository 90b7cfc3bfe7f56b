// QzStart: started by the core without arguments. A person sees the picture
// when the X11 presenter is asked for (TEKUMA_PRESENTER=x11) and a display
// is there; otherwise the dialog runs headless and ends at once.
#include <cstdio>
#include <string>

#include "platform/user/presenter.h"
#include "splash/splash.h"

int main() {
  std::string why;
  present::Start(nullptr, &why);
  CSplashApp app;
  app.InitInstance();
  present::Stop();
  return 0;
}
