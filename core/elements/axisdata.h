// The grid-axis store: the spans between the axes in X, in Y (plan) and
// between floor levels (section), the mark of every axis, the marks typed
// for single axes and where marks are shown. The grid-axis dialogs fill it
// and the grid-axis commands read it; it lasts while the program runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class CAD_AxisData {
 public:
  // A mark holds at most this many bytes before its terminating zero.
  static constexpr int kMarkSize = 9;

  int CountX() const { return static_cast<int>(m_x.size()); }
  int CountY() const { return static_cast<int>(m_y.size()); }
  int CountFL() const { return static_cast<int>(m_fl.size()); }
  void GetX(double* out) const { Copy(m_x, out); }
  void GetY(double* out) const { Copy(m_y, out); }
  void GetFL(double* out) const { Copy(m_fl, out); }
  void AddX(double v) { m_x.push_back(v); }
  void AddY(double v) { m_y.push_back(v); }
  void AddFL(double v) { m_fl.push_back(v); }
  void ClearX() { m_x.clear(); }
  void ClearY() { m_y.clear(); }
  void ClearFL() { m_fl.clear(); }

  int CountXMark() const { return static_cast<int>(m_xMarks.size()); }
  int CountYMark() const { return static_cast<int>(m_yMarks.size()); }
  int CountFLMark() const { return static_cast<int>(m_flMarks.size()); }
  void GetXMarks(char** out) { Pointers(m_xMarks, out); }
  void GetYMarks(char** out) { Pointers(m_yMarks, out); }
  void GetFLMarks(char** out) { Pointers(m_flMarks, out); }
  char* AddXMark(const char* mark) { return Add(m_xMarks, mark); }
  char* AddYMark(const char* mark) { return Add(m_yMarks, mark); }
  char* AddFLMark(const char* mark) { return Add(m_flMarks, mark); }
  void ClearXMarks() { m_xMarks.clear(); }
  void ClearYMarks() { m_yMarks.clear(); }
  void ClearFLMarks() { m_flMarks.clear(); }

  int CountIndvMark(int* count) const {
    const int n = static_cast<int>(m_indvMarks.size());
    if (count) *count = n;
    return n;
  }
  void GetIndvMarks(char** out) { Pointers(m_indvMarks, out); }
  char* AddIndvMark(const char* mark) { return Add(m_indvMarks, mark); }
  void ClearIndvMarks() { m_indvMarks.clear(); }

  // The last mark confirmed for a single axis (cut to its field on a
  // character boundary).
  char* SetLastMark(const char* mark);
  char* GetLastMark() { return m_last; }

  // Where marks are shown: X 1 below, 2 above, 3 both; Y, FL and single
  // axes 1 left (lower), 2 right (upper), 3 both; any other value none.
  void SetXMarkPos(int v) { m_xPos = v; }
  void SetYMarkPos(int v) { m_yPos = v; }
  void SetFLMarkPos(int v) { m_flPos = v; }
  void SetIndvMarkPos(int v) { m_indvPos = v; }
  int GetXMarkPos() const { return m_xPos; }
  int GetYMarkPos() const { return m_yPos; }
  int GetFLMarkPos() const { return m_flPos; }
  int GetIndvMarkPos() const { return m_indvPos; }
  // The same positions under the names the grid-axis commands read them by.
  int GetXMarkSide() const { return m_xPos; }
  int GetYMarkSide() const { return m_yPos; }
  int GetFLMarkSide() const { return m_flPos; }
  int GetIndvMarkSide() const { return m_indvPos; }

  // Everything empty again (the state at start-up).
  void Reset();

 private:
  struct Mark {
    char Text[kMarkSize + 1];
  };
  static void Copy(const std::vector<double>& v, double* out) {
    for (size_t i = 0; i < v.size(); ++i) out[i] = v[i];
  }
  static void Pointers(std::vector<Mark>& v, char** out) {
    for (size_t i = 0; i < v.size(); ++i) out[i] = v[i].Text;
  }
  static char* Add(std::vector<Mark>& list, const char* mark);

  std::vector<double> m_x, m_y, m_fl;
  std::vector<Mark> m_xMarks, m_yMarks, m_flMarks, m_indvMarks;
  int32_t m_xPos = 0, m_yPos = 0, m_flPos = 0, m_indvPos = 0;
  char m_last[24] = {};
};

extern CAD_AxisData AxisData;
