// What the commands read of the system bar's colour box: the item data of
// its selected entry, a colour 1 to 17, -1 for "(ｶﾗｰﾊﾟﾚｯﾄ)" or -2 for
// "(ｸﾞﾗﾃﾞｰｼｮﾝ)"; the fill commands fill with the gradation while it is -2.
// The box itself is the frame's system bar (dialogbars.h); without a frame
// (a program that made none) one word stands in for it.
#pragma once

int APP_GetColorBoxSelData();
// Selects the entry with that item data (none when no entry has it).
void APP_SetColorBoxSelData(int data);
