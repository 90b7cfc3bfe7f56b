// The application object: its message loop with pre-translation and idle
// time, its profile in the registry, the command line, the document
// templates and the recent-file list.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <strings.h>

#include "platform/kernel/module.h"
#include "platform/mfc/afxwin.h"

namespace {
// Set by the first CWinApp built while no module is loading and cleared by that object's
// destructor; later ones never replace it while it is set.
CWinApp* g_app = nullptr;
HINSTANCE g_resourceModule = nullptr;
// Overrides the process's state on this thread alone; null means ProcessState() applies.
thread_local AFX_MODULE_STATE* t_managed = nullptr;
std::vector<std::string>& Args() {
  static std::vector<std::string> a;
  return a;
}

// The modules' own states by module. Never destroyed: a plug-in's
// application object goes when its module is unloaded at the process's end,
// after a map of static life would be gone.
std::mutex& ModulesLock() {
  static auto* m = new std::mutex;
  return *m;
}
std::map<HINSTANCE, AFX_MODULE_STATE*>& Modules() {
  static auto* m = new std::map<HINSTANCE, AFX_MODULE_STATE*>;
  return *m;
}

// The process's state, read from the application as it is now.
AFX_MODULE_STATE* ProcessState() {
  // One shared object is refilled on each call, so a resource handle written into it directly
  // would be lost at the next call. AfxSetResourceHandle therefore writes g_resourceModule
  // instead.
  static AFX_MODULE_STATE s;
  s.m_pCurrentWinApp = g_app;
  s.m_hCurrentInstanceHandle = g_app ? g_app->m_hInstance : nullptr;
  s.m_hCurrentResourceHandle = g_resourceModule;
  return &s;
}
}  // namespace

CWinApp* AfxGetApp() { return g_app; }
AFX_MODULE_STATE* AfxGetModuleState() { return t_managed ? t_managed : ProcessState(); }
HINSTANCE AfxGetResourceHandle() {
  const AFX_MODULE_STATE* s = AfxGetModuleState();
  // Until a resource module has been set, resources come from the instance itself.
  return s->m_hCurrentResourceHandle ? s->m_hCurrentResourceHandle : s->m_hCurrentInstanceHandle;
}
void AfxSetResourceHandle(HINSTANCE module) {
  if (t_managed)
    t_managed->m_hCurrentResourceHandle = module;
  else
    g_resourceModule = module;
}
HINSTANCE AfxGetInstanceHandle() { return AfxGetModuleState()->m_hCurrentInstanceHandle; }
AFX_MODULE_STATE* AfxFindModuleState(HINSTANCE module) {
  std::lock_guard<std::mutex> hold(ModulesLock());
  auto it = Modules().find(module);
  return module && it != Modules().end() ? it->second : nullptr;
}
// Switches this thread to the given state for the object's lifetime; a null state leaves the
// current one in force. Nested objects must end in reverse order, since each puts back what it
// found.
AFX_MAINTAIN_STATE::AFX_MAINTAIN_STATE(AFX_MODULE_STATE* state) : m_before(t_managed) {
  if (state) t_managed = state;
}
AFX_MAINTAIN_STATE::~AFX_MAINTAIN_STATE() { t_managed = m_before; }
CWnd* AfxGetMainWnd() { return g_app ? g_app->m_pMainWnd : nullptr; }
void AfxSetArguments(const std::vector<std::string>& args) { Args() = args; }
const std::vector<std::string>& AfxGetArguments() { return Args(); }

CWinApp::CWinApp(const char* appName) : m_appName(appName ? appName : "") {
  // Points into m_appName, so that string must not change while the pointer is in use.
  m_pszAppName = m_appName.c_str();
  if (!g_app && !kernel::LoadingModule()) {
    g_app = this;
    return;
  }
  // A plug-in's: the process's application stays, this one gives its
  // module a state of its own (its instance, its resources).
  m_module = true;
  // The module is found from the object's own address, which works when the application object is
  // a static of the plug-in.
  m_hInstance = kernel::ModuleOfAddress(this);
  m_moduleState.m_hCurrentInstanceHandle = m_hInstance;
  m_moduleState.m_pCurrentWinApp = this;
  // Without a module there is no key to register under, and AfxFindModuleState cannot find this
  // state.
  if (!m_hInstance) return;
  std::lock_guard<std::mutex> hold(ModulesLock());
  Modules()[m_hInstance] = &m_moduleState;
}

CWinApp::~CWinApp() {
  // The application owns its templates from AddDocTemplate on.
  for (CDocTemplate* t : m_templates) delete t;
  m_templates.clear();
  if (g_app == this) g_app = nullptr;
  if (m_module) {
    if (t_managed == &m_moduleState) t_managed = nullptr;
    std::lock_guard<std::mutex> hold(ModulesLock());
    auto it = Modules().find(m_hInstance);
    // A second application in the same module overwrites the entry, so only an entry still
    // pointing at this object's state is erased.
    if (it != Modules().end() && it->second == &m_moduleState) Modules().erase(it);
  }
}

int CWinApp::ExitInstance() { return m_exitCode; }

BOOL CWinApp::OnIdle(LONG count) {
  if (count <= 0)
    for (CDocTemplate* t : m_templates) {
      // A copy of the list, so that a document's OnIdle can change the template's list without
      // upsetting this loop.
      std::vector<CDocument*> docs = t->Documents();
      for (CDocument* d : docs) d->OnIdle();
    }
  // TRUE asks Run for another idle call. Count 0 does the documents' work and returns TRUE, count
  // 1 does nothing and returns FALSE.
  return count < 1;
}

BOOL CWinApp::PreTranslateMessage(MSG* msg) {
  HWND main = m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr;
  // Offers the message to the target window first, then to each parent up to and including the
  // main window. Handles without a permanent CWnd are passed over, and a message with no window
  // goes straight to dispatch.
  for (HWND h = msg->hwnd; h; h = GetParent(h)) {
    CWnd* w = CWnd::FromHandlePermanent(h);
    if (w && w->PreTranslateMessage(msg)) return TRUE;
    if (h == main) break;
  }
  return FALSE;
}

BOOL CWinApp::PumpMessage() {
  MSG m;
  if (!GetMessageA(&m, nullptr, 0, 0)) {
    // GetMessageA returns 0 for WM_QUIT, whose wParam is the exit code that ExitInstance hands
    // back.
    m_exitCode = static_cast<int>(m.wParam);
    return FALSE;
  }
  if (!PreTranslateMessage(&m)) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  return TRUE;
}

int CWinApp::Run() {
  for (;;) {
    MSG peek;
    LONG idle = 0;
    // Idle work runs only while the queue is empty. PM_NOREMOVE leaves a found message for
    // PumpMessage, which blocks once OnIdle returns FALSE.
    while (!PeekMessageA(&peek, nullptr, 0, 0, PM_NOREMOVE) && OnIdle(idle++)) {
    }
    if (!PumpMessage()) return ExitInstance();
  }
}

// ---- Profile -----------------------------------------------------------

void CWinApp::SetRegistryKey(const char* company) {
  m_registryKey = company ? company : "";
  m_pszRegistryKey = m_registryKey.c_str();
  m_pszProfileName = m_pszAppName;
}

// Gives an open key that the caller must close, or null on failure. With registry key "Studio",
// application "Draw" and section "View" the path is Software\Studio\Draw\View. Reading passes
// create as false, so looking up a missing section does not create it.
HKEY CWinApp::SectionKey(const char* section, bool create) {
  std::string path = "Software\\" + m_registryKey + "\\" + m_appName + "\\" + (section ? section : "");
  HKEY key = nullptr;
  LONG rc =
      create ? RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr)
             : RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key);
  return rc == ERROR_SUCCESS ? key : nullptr;
}

UINT CWinApp::GetProfileInt(const char* section, const char* entry, int defaultValue) {
  HKEY key = SectionKey(section, false);
  if (!key) return static_cast<UINT>(defaultValue);
  DWORD value = 0, type = 0, size = sizeof value;
  LONG rc = RegQueryValueExA(key, entry, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(key);
  // A value of another type counts as missing. Negative numbers survive the round trip through
  // DWORD: -1 is stored as 4294967295 and converts back to -1 when the caller casts to int.
  return rc == ERROR_SUCCESS && type == REG_DWORD ? value : static_cast<UINT>(defaultValue);
}

std::string CWinApp::GetProfileString(const char* section, const char* entry, const char* defaultValue) {
  std::string out = defaultValue ? defaultValue : "";
  HKEY key = SectionKey(section, false);
  if (!key) return out;
  char buf[1024] = {};
  // One byte is held back so that buf stays terminated. A value longer than 1023 bytes fails the
  // query and yields the default.
  DWORD type = 0, size = sizeof buf - 1;
  if (RegQueryValueExA(key, entry, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size) == ERROR_SUCCESS &&
      type == REG_SZ)
    out.assign(buf, strnlen(buf, size));
  RegCloseKey(key);
  return out;
}

BOOL CWinApp::WriteProfileInt(const char* section, const char* entry, int value) {
  HKEY key = SectionKey(section, true);
  if (!key) return FALSE;
  DWORD v = static_cast<DWORD>(value);
  LONG rc = RegSetValueExA(key, entry, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&v), sizeof v);
  RegCloseKey(key);
  return rc == ERROR_SUCCESS;
}

BOOL CWinApp::WriteProfileString(const char* section, const char* entry, const char* value) {
  HKEY key = SectionKey(section, true);
  if (!key) return FALSE;
  // A null value deletes the entry; deleting one that does not exist returns FALSE. The stored
  // length includes the terminator.
  LONG rc = value ? RegSetValueExA(key, entry, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                                   static_cast<DWORD>(std::strlen(value) + 1))
                  : RegDeleteValueA(key, entry);
  RegCloseKey(key);
  return rc == ERROR_SUCCESS;
}

void CWinApp::LoadStdProfileSettings(UINT count) {
  m_recent.clear();
  for (UINT i = 1; i <= count; ++i) {
    char entry[16];
    std::snprintf(entry, sizeof entry, "File%u", i);
    std::string f = GetProfileString("Recent File List", entry, "");
    // Gaps close up: with only File1 and File3 present, File3 becomes the second item.
    if (!f.empty()) m_recent.push_back(f);
  }
}

// ---- Command line ------------------------------------------------------

void CCommandLineInfo::ParseParam(const char* param, BOOL flag, BOOL) {
  if (flag) {
    if (strcasecmp(param, "Embedding") == 0 || strcasecmp(param, "-Embedding") == 0) {
      m_bRunEmbedded = TRUE;
      m_bShowSplash = FALSE;
    } else if (strcasecmp(param, "Automation") == 0 || strcasecmp(param, "-Automation") == 0) {
      m_bRunAutomated = TRUE;
      m_bShowSplash = FALSE;
    } else if (strcasecmp(param, "Unregister") == 0 || strcasecmp(param, "Unregserver") == 0) {
      m_nShellCommand = AppUnregister;
    }
    return;
  }
  // Only the first plain argument is kept as the file name. It turns FileNew into FileOpen but
  // leaves a command such as AppUnregister alone.
  if (m_strFileName.empty()) {
    m_strFileName = param;
    if (m_nShellCommand == FileNew) m_nShellCommand = FileOpen;
  }
}

void CWinApp::ParseCommandLine(CCommandLineInfo& info) {
  const std::vector<std::string>& a = Args();
  for (size_t i = 0; i < a.size(); ++i) {
    const std::string& s = a[i];
    // One leading sign is removed, so "/Embedding" arrives as "Embedding" and "--Embedding" as
    // "-Embedding". Arguments are taken from index 0, so a program name stored there would be
    // parsed as the file.
    bool flag = !s.empty() && (s[0] == '/' || s[0] == '-');
    info.ParseParam(flag ? s.c_str() + 1 : s.c_str(), flag, i + 1 == a.size());
  }
}

// ---- Templates ---------------------------------------------------------

void CWinApp::AddDocTemplate(CDocTemplate* tmpl) {
  // Duplicates are refused because the destructor deletes each entry, and a template listed twice
  // would be deleted twice.
  if (tmpl && std::find(m_templates.begin(), m_templates.end(), tmpl) == m_templates.end()) m_templates.push_back(tmpl);
}

void CWinApp::OnFileNew() {
  if (!m_templates.empty()) m_templates.front()->OpenDocumentFile(nullptr);
}

CDocument* CWinApp::OpenDocumentFile(const char* path) {
  // The first template added opens every path, whatever the file's extension.
  return m_templates.empty() ? nullptr : m_templates.front()->OpenDocumentFile(path);
}

// Stops at the first template that refuses; those before it have already done their saving.
BOOL CWinApp::SaveAllModified() {
  for (CDocTemplate* t : m_templates)
    if (!t->SaveAllModified()) return FALSE;
  return TRUE;
}

void CWinApp::CloseAllDocuments(BOOL endSession) {
  for (CDocTemplate* t : m_templates) t->CloseAllDocuments(endSession);
}
