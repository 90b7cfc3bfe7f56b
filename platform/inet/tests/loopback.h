// A web server on the loopback address for tests of downloads: Python's
// http.server serving a folder on 127.0.0.1 at a free port that the server
// itself picks (and reports), started and stopped by the test. Besides the
// folder's files it offers "/nolength/<file>" (the file without a length
// header), "/slow/<file>" (the file half a second late), "/endless" (bytes
// without end) and "/to-file" (a redirect to a
// local file).
#pragma once

#include "platform/inet/tests/pyserver.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace loopback {

class Server {
 public:
  explicit Server(const std::string& folder) : server_(Script(), {folder}) {}
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  int Port() const { return server_.Port(); }
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(server_.Port()) + "/" + path;
  }

 private:
  static const char* Script() {
    return R"PY(
import http.server, os, sys, time
root = sys.argv[1]
class H(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *a, **k):
        super().__init__(*a, directory=root, **k)
    def log_message(self, *a):
        pass
    def do_GET(self):
        if self.path.startswith('/slow/'):
            time.sleep(0.5)
            self.path = self.path[5:]
            return super().do_GET()
        if self.path.startswith('/nolength/'):
            data = open(os.path.join(root, self.path[10:]), 'rb').read()
            self.send_response(200)
            self.end_headers()
            self.wfile.write(data)
            return
        if self.path == '/endless':
            self.send_response(200)
            self.end_headers()
            try:
                while True:
                    self.wfile.write(b'x' * 65536)
            except Exception:
                pass
            return
        if self.path == '/to-file':
            self.send_response(302)
            self.send_header('Location', 'file:///etc/hostname')
            self.send_header('Content-Length', '0')
            self.end_headers()
            return
        super().do_GET()
srv = http.server.ThreadingHTTPServer(('127.0.0.1', 0), H)
srv.daemon_threads = True
print(srv.server_address[1], flush=True)
srv.serve_forever()
)PY";
  }

  PythonServer server_;
};

}  // namespace loopback
