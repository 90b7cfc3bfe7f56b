// QzStart: started by the core without arguments. A person sees the picture
// when the X11 presenter is asked for (TEKUMA_PRESENTER=x11) and a display
// is there; otherwise the dialog runs headless and ends at once.
#include <cstdio>
#include <string>

#include "platform/user/presenter.h"
#include "platform/user/script.h"
#include "splash/splash.h"

int main() {
  std::string why;
  present::Start(nullptr, &why);
  script::SetEcho(false);  // the picture has nothing to tell the terminal
  CSplashApp app;
  app.InitInstance();
  present::Stop();
  return 0;
}
