// What the commands read of the system bar's style boxes. The bar itself
// (its four combo boxes and their handlers) comes later; until then the
// colour box is one word: the item data of its selected entry, a colour 1
// to 17, -1 for "(ｶﾗｰﾊﾟﾚｯﾄ)" or -2 for "(ｸﾞﾗﾃﾞｰｼｮﾝ)". Picking an entry sets
// it; the fill commands fill with the gradation while it is -2.
#pragma once

int APP_GetColorBoxSelData();
void APP_SetColorBoxSelData(int data);
