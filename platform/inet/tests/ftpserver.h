// An FTP server on the loopback address for the tests of server browsing,
// fetching and putting: a small Python server over a folder, on 127.0.0.1 at
// a free port that it picks itself (and reports), started and stopped by the
// test. It knows one user and password, passive data connections (EPSV and
// PASV), unix listing lines and the folder and file commands. A file
// ".listing" in a folder is appended to that folder's listing as it stands,
// so a test can make the server name entries that do not exist. A file is
// stored as real servers store it, written while it arrives; while a file
// ".cut" is in the served folder the server hangs up in the middle of every
// file it receives, leaving what came so far; while a file ".slow" is there
// it sends files slowly, 32 KiB every 50 ms.
#pragma once

#include "platform/inet/tests/pyserver.h"

#include <cstdio>
#include <string>

namespace loopback {

// The C++ side only starts the script and passes on its port; the FTP dialogue itself runs in
// Python. Each control connection gets its own handler thread with its own folder, login state and
// pending data socket, while the served folder, user and password are shared by all of them. A
// session has to log in first: until PASS succeeds, everything but USER, PASS and QUIT is answered
// with 530. What the server does to files is done on the real folder, so a test can check it
// directly on disk.
class FtpServer {
 public:
  // The order of the three arguments is a contract with the script, which reads them as
  // sys.argv[1] to sys.argv[3]: folder, user, password. Swapping two of them still compiles, since
  // all are strings, and would show only as refused logins or missing folders.
  FtpServer(const std::string& folder, const std::string& user, const std::string& password)
      : server_(Script(), {folder, user, password}) {}
  // One object stands for one running server, so it cannot be copied. Declaring the copy
  // operations also keeps the compiler from generating moves, which is why the fixture holds it
  // through a unique_ptr.
  FtpServer(const FtpServer&) = delete;
  FtpServer& operator=(const FtpServer&) = delete;

  // The port is chosen by the system when the script binds to port 0, so it differs from run to
  // run and must be asked for here. The cast fits the 16 bits of a TCP port and the type in which
  // the tests hand it on.
  unsigned short Port() const { return static_cast<unsigned short>(server_.Port()); }

 private:
  // LIST, RETR and STOR each use up one data socket: EPSV or PASV opens a listener, the command
  // answers 150, and data() accepts one client and closes the listener, so each transfer needs a
  // new EPSV or PASV before it. PASV sends the port as two bytes: 50000 goes out as 195,80, since
  // 195 * 256 + 80 = 50000. Paths are resolved against the connection's folder, and ".." stops at
  // the root: "/pub/../../x" becomes "/x".
  static const char* Script() {
    // The literal is raw so that the '\r\n' escapes reach Python unchanged, and its lines start at
    // column zero because Python's indentation counts. The port is printed only after the
    // constructor of S has bound and begun listening, and it is flushed, so whoever reads it can
    // connect at once. An OSError inside a command becomes a 550 reply and the session goes on;
    // making a folder twice or removing a full one is refused that way. A cut STOR ends the
    // control connection too, without a final reply.
    return R"PY(
import os, socket, socketserver, sys, time
root, user, password = os.path.realpath(sys.argv[1]), sys.argv[2], sys.argv[3]
class H(socketserver.StreamRequestHandler):
    def say(self, text):
        self.wfile.write((text + '\r\n').encode('latin-1'))
        self.wfile.flush()
    def where(self, arg):
        p = arg if arg.startswith('/') else self.cwd.rstrip('/') + '/' + arg
        parts = []
        for seg in p.split('/'):
            if seg in ('', '.'):
                continue
            if seg == '..':
                if parts:
                    parts.pop()
                continue
            parts.append(seg)
        return '/' + '/'.join(parts), os.path.join(root, *parts)
    def data(self):
        s, self.passive = self.passive, None
        c, _ = s.accept()
        s.close()
        return c
    def handle(self):
        # Each reply goes at once: held back behind an unacknowledged one
        # (the mark before a transfer), it would wait for the client's
        # delayed acknowledgement.
        self.connection.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        self.cwd, self.passive, self.user, self.ok = '/', None, None, False
        self.say('220 ready')
        while True:
            line = self.rfile.readline()
            if not line:
                return
            cmd, _, arg = line.decode('latin-1').rstrip('\r\n').partition(' ')
            cmd = cmd.upper()
            try:
                if not self.command(cmd, arg):
                    return
            except OSError as e:
                self.say('550 %s' % e.strerror)
    def command(self, cmd, arg):
        if cmd == 'USER':
            self.user = arg
            self.say('331 password')
        elif cmd == 'PASS':
            self.ok = self.user == user and arg == password
            self.say('230 in' if self.ok else '530 refused')
        elif cmd == 'QUIT':
            self.say('221 bye')
            return False
        elif not self.ok:
            self.say('530 not logged in')
        elif cmd == 'PWD':
            self.say('257 "%s"' % self.cwd)
        elif cmd == 'CWD':
            v, real = self.where(arg)
            if os.path.isdir(real):
                self.cwd = v
                self.say('250 ok')
            else:
                self.say('550 no such folder')
        elif cmd == 'TYPE':
            self.say('200 ok')
        elif cmd in ('EPSV', 'PASV'):
            s = socket.socket()
            s.bind(('127.0.0.1', 0))
            s.listen(1)
            self.passive = s
            port = s.getsockname()[1]
            if cmd == 'EPSV':
                self.say('229 passive (|||%d|)' % port)
            else:
                self.say('227 passive (127,0,0,1,%d,%d)' % (port >> 8, port & 255))
        elif cmd in ('LIST', 'NLST'):
            target = '' if arg.startswith('-') else arg
            _, real = self.where(target)
            if not os.path.isdir(real):
                self.say('550 no such folder')
                return True
            self.say('150 listing')
            c = self.data()
            # Lines gathered and joined once: a folder of many entries lists
            # in time that grows with them, not with their square.
            out = []
            for n in sorted(os.listdir(real)):
                if n in ('.listing', '.cut', '.slow'):
                    continue
                full = os.path.join(real, n)
                kind = 'd' if os.path.isdir(full) else '-'
                out.append(('%srw-r--r--   1 ftp  ftp  %8d Jan 01 00:00 %s\r\n' % (kind, os.path.getsize(full), n)).encode('latin-1'))
            extra = os.path.join(real, '.listing')
            if os.path.isfile(extra):
                out.append(open(extra, 'rb').read())
            c.sendall(b''.join(out))
            c.close()
            self.say('226 done')
        elif cmd == 'SIZE':
            _, real = self.where(arg)
            self.say('213 %d' % os.path.getsize(real) if os.path.isfile(real) else '550 no such file')
        elif cmd == 'RETR':
            _, real = self.where(arg)
            if not os.path.isfile(real):
                self.say('550 no such file')
                return True
            self.say('150 sending')
            c = self.data()
            data = open(real, 'rb').read()
            if os.path.isfile(os.path.join(root, '.slow')):
                try:
                    for at in range(0, len(data), 32768):
                        c.sendall(data[at:at + 32768])
                        time.sleep(0.05)
                except OSError:
                    c.close()
                    self.say('426 stopped')
                    return True
            else:
                c.sendall(data)
            c.close()
            self.say('226 done')
        elif cmd == 'STOR':
            _, real = self.where(arg)
            if os.path.isdir(real):
                self.say('553 a folder has that name')
                return True
            self.say('150 receiving')
            c = self.data()
            cut = os.path.isfile(os.path.join(root, '.cut'))
            with open(real, 'wb') as f:
                while True:
                    b = c.recv(65536)
                    if not b:
                        break
                    if cut:
                        f.write(b[:max(1, len(b) // 2)])
                        c.close()
                        return False
                    f.write(b)
            c.close()
            self.say('226 stored')
        elif cmd == 'RNFR':
            _, self.renaming = self.where(arg)
            self.say('350 ready' if os.path.exists(self.renaming) else '550 no such file')
        elif cmd == 'RNTO':
            _, real = self.where(arg)
            source, self.renaming = getattr(self, 'renaming', None), None
            if not source or not os.path.exists(source):
                self.say('503 RNFR first')
            elif os.path.isdir(real):
                self.say('553 a folder has that name')
            else:
                os.replace(source, real)
                self.say('250 renamed')
        elif cmd == 'MKD':
            v, real = self.where(arg)
            os.mkdir(real)
            self.say('257 "%s" made' % v)
        elif cmd == 'RMD':
            _, real = self.where(arg)
            os.rmdir(real)
            self.say('250 removed')
        elif cmd == 'DELE':
            _, real = self.where(arg)
            if not os.path.isfile(real):
                self.say('550 no such file')
                return True
            os.remove(real)
            self.say('250 deleted')
        else:
            self.say('502 not here')
        return True
class S(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True
srv = S(('127.0.0.1', 0), H)
print(srv.server_address[1], flush=True)
srv.serve_forever()
)PY";
  }

  // This is the only state on the C++ side: the constructor hands it the script with its
  // arguments, and Port() reads the port back from it.
  PythonServer server_;
};

}  // namespace loopback
