// The settings object of the shell, as far as the database and display read
// it: the dimension-text settings. The shell's settings dialog and file fill
// it; until then it holds the start-up values.
#pragma once

#include <cstdint>

class CAD_CustmData {
 public:
  // Decimals of dimension values ("RoundSunpo").
  uint8_t GetRoundSunpo() const { return m_roundSunpo; }
  void SetRoundSunpo(uint8_t n) { m_roundSunpo = n; }
  // 1: trailing zeros of dimension values are removed ("SetSunpoRound").
  uint8_t GetSetSunpoRound() const { return m_setSunpoRound; }
  void SetSetSunpoRound(uint8_t on) { m_setSunpoRound = on; }

 private:
  uint8_t m_roundSunpo = 0;
  uint8_t m_setSunpoRound = 0;
};

extern CAD_CustmData CustmData;
