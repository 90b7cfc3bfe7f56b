/*
 * Finds the texts of a command by its id, first in a constant table and then in other sources when
 * the table has nothing to show. Both getters go through APP_FindCommandText, and each returns a
 * static buffer of its own that its next call overwrites. The tip lookup goes on to plug-ins and
 * the customisable built-in commands, while the help lookup stops at the personal-box slots.
 * During static initialisation logNames gives the tip lookup to the command log, which therefore
 * shares the tip buffer.
 */
#include "core/dialogs/commandtext.h"
#include "core/api/hooks.h"
#include "core/api/state.h"

#include <cstring>

#include "core/database/cmdlog.h"
#include "core/database/custmdata.h"
#include "platform/base/sjis.h"

namespace {

// Id, description, short text; in id order.
const APP_CommandTextRec kTexts[] = {
    {103, "", "保存"},
    {131, "", "印刷"},
    {132, "", "ﾌﾟﾘﾝﾀ設定"},
    {210, "", "編集関連"},
    {211, "", "Undo"},
    {212, "", "Redo"},
    {219, "", "削除"},
    {240, "複数図形で構成されているﾌﾟﾘﾐﾃｨﾌﾞを分解します。", "ﾌﾟﾘﾐﾃｨﾌﾞ分解"},
    {300, "", "点・直線・Ｗ線関連"},
    {301, "点を作図します。", "点"},
    {321, "Ｗ線を作図します。", "Ｗ線/２点"},
    {322, "Ｗ線の連続線を作図します。", "Ｗ線/連続"},
    {324, "角度指定線分を作図します。", "角度指定線"},
    {330, "", "多角形関連"},
    {331, "対角の座標を指定して長方形を作図します。", "長方形/対角"},
    {332, "中心と頂点の座標を指定して長方形を作図します。", "長方形/中心"},
    {333, "多角形を作図します。", "多角形"},
    {334, "中心の座標と頂点までの距離を指定して正多角形を作図します。", "正多角形/頂点"},
    {340, "", "円・円弧・扇形関連"},
    {341, "中心と円周上の座標を指定して円を作図します。", "円/半径"},
    {342, "円周上の２点の座標を指定して円を作図します。", "円/直径"},
    {343, "円周上の３点の座標を指定して円を作図します。", "円/３点"},
    {344, "中心と始点の座標を指定して円弧を作図します。", "円弧/角度"},
    {345, "始点と終点の座標を指定して円弧を作図します。", "円弧/２点"},
    {346, "始点と終点と円弧上の１点の座標を指定して円弧を作図します。", "円弧/３点"},
    {347, "中心と始点の座標を指定して1/4扇形を作図します。", "扇形/1/4円"},
    {348, "中心と始点の座標を指定して1/2扇形を作図します。", "扇形/1/2円"},
    {349, "２線に接する接円を作図します。", "接円/２線分"},
    {350, "３線に接する接円を作図します。", "接円/３線分"},
    {351, "対角の座標を指定して楕円を作図します。", "楕円２点"},
    {352, "長軸と短軸を指定して楕円を作図します。", "楕円３点"},
    {353, "対角の座標を指定して楕円弧を作図します。", "楕円弧２点"},
    {354, "長軸と短軸を指定して楕円弧を作図します。", "楕円弧３点"},
    {361, "開スプラインを作図します。", "開スプライン"},
    {362, "閉スプラインを作図します。", "閉スプライン"},
    {370, "", "寸法線関連"},
    {371, "水平・垂直の連続寸法線を作図します。", "寸法/水平垂直"},
    {372, "指定した線分に平行な連続寸法線を作図します。", "寸法/平行"},
    {373, "任意な角度の連続寸法線を作図します。", "寸法/自由"},
    {374, "２点間の寸法線を作図します。", "寸法/点間"},
    {375, "引き出し線を作図します。", "寸法/引き出し線"},
    {376, "２直線の角度寸法を作図します。", "寸法/角度"},
    {377, "円・円弧の半径寸法を作図します。", "寸法/半径"},
    {378, "線分の勾配寸法を作図します。", "寸法/勾配"},
    {379, "寸法線の表示位置等を変更します。", "寸法線編集"},
    {380, "段違い寸法線を作図します。", "寸法/段違い線"},
    {381, "文字を作図します。", "ﾃｷｽﾄ"},
    {401, "ハッチングを付けた矩形を作図します。", "ﾊｯﾁﾝｸﾞ/矩形"},
    {402, "ハッチングを付けた円を作図します。", "ﾊｯﾁﾝｸﾞ/円"},
    {403, "ハッチングを付けた多角形を作図します。", "ﾊｯﾁﾝｸﾞ/多角形"},
    {404, "図形を指定してハッチングを作図します。", "ﾊｯﾁﾝｸﾞ/図形"},
    {405, "図形のハッチングを解除します。", "ﾊｯﾁﾝｸﾞ/取消"},
    {411, "塗りつぶしを付けた矩形を作図します。", "塗り/矩形"},
    {412, "塗りつぶしを付けた円を作図します。", "塗り/円"},
    {413, "塗りつぶしを付けた多角形を作図します。", "塗り/多角形"},
    {414, "図形を指定して塗りつぶしを行います。", "塗り/図形"},
    {415, "図形の塗りつぶしを解除します。", "塗り/取消"},
    {416, "閉領域の塗りつぶしを行います。", "塗り/ﾜﾝﾎﾟｲﾝﾄ面塗り"},
    {420, "中心と始点の座標を指定して扇形を作図します。", "扇形/角度"},
    {421, "始点と終点の座標を指定して扇形を作図します。", "扇形/２点"},
    {422, "始点と終点と円弧上の１点の座標を指定して扇形を作図します。", "扇形/３点"},
    {423, "始点と終点の座標を指定して弦付き円弧を作図します。", "円弧弦付き/２点"},
    {424, "始点と終点と円弧上の１点の座標を指定して弦付き円弧を作図します。", "円弧弦付き/３点"},
    {425, "選択されている塗りつぶし図形を前面に移動します。", "塗り/前面へ移動"},
    {426, "選択されている塗りつぶし図形を背面に移動します。", "塗り/背面へ移動"},
    {500, "", "建築関連１"},
    {520, "", "建築関連２"},
    {601, "", "計測関連"},
    {602, "", "ｵﾌﾞｼﾞｪｸﾄ数"},
    {603, "", "２点間長さ"},
    {604, "", "ﾌﾟﾘﾐﾃｨﾌﾞ延長さ"},
    {605, "", "角度"},
    {606, "", "面積"},
    {607, "", "半径"},
    {608, "", "属性表示"},
    {610, "", "要素数表示"},
    {705, "", "ｸﾞﾘｯﾄﾞ/設定"},
    {706, "", "ｸﾞﾘｯﾄﾞ/解除"},
    {713, "", "図面・ﾚｲﾔ編集"},
    {714, "", "ｵﾌﾞｼﾞｪｸﾄ属性編集"},
    {719, "", "ｺﾏﾝﾄﾞへの角度入力"},
    {803, "", "非包絡表示"},
    {804, "", "包絡表示"},
    {903, "", "ﾚｲﾔBOX表示"},
    {911, "", "ﾚｲﾔ一覧表示"},
    {1001, "", "ヘルプ"},
    {1301, "", "ﾎﾟｲﾝﾄ"},
    {1302, "", "ﾌﾟﾘﾐﾃｨﾌﾞ"},
    {1303, "", "ｵﾌﾞｼﾞｪｸﾄ"},
    {1304, "", "ｸﾞﾙｰﾌﾟ"},
    {1309, "", "単一選択"},
    {1311, "", "矩形選択"},
    {1312, "", "全選択"},
    {1313, "", "全解除"},
    {1314, "", "多角形選択"},
    {1319, "", "選択範囲"},
    {1321, "", "ﾋﾟｯｸﾓｰﾄﾞ解除"},
    {1322, "", "端点"},
    {1323, "", "中点"},
    {1324, "", "交点"},
    {1325, "", "線上"},
    {1326, "", "分割点"},
    {1327, "", "ｵﾌｾｯﾄ"},
    {1328, "", "ｸﾞﾘｯﾄﾞ"},
    {1329, "", "２要素交点"},
    {1331, "", "左右反転"},
    {1332, "", "上下反転"},
    {1341, "", "水平垂直"},
    {1342, "", "角度"},
    {1351, "", " 0°"},
    {1352, "", " 90°"},
    {1353, "", "180°"},
    {1354, "", "270°"},
    {1361, "", "画面１"},
    {1362, "", "画面２"},
    {1363, "", "画面３"},
    {1364, "", "記憶"},
    {1366, "", "画面４"},
};

// Scans from the top and stops at the first match, so the result does not depend on the id order,
// but a second row with the same id would never be reached.
const APP_CommandTextRec* Find(long id) {
  for (const APP_CommandTextRec& r : kTexts)
    if (r.Id == id) return &r;
  return nullptr;
}

// The name of a customisable built-in command.
const char* CustomisableName(long id) {
  const CAD_CustmCommandStruct* list = CAD_BuiltinCommands();
  // A null list ends the loop at once and gives null. Entries with id 0 are skipped, so asking for
  // id 0 cannot match one of them.
  for (int i = 0; list && i < CAD_CUSTM_COMMAND_COUNT; ++i)
    if (list[i].Id != 0 && list[i].Id == id) return list[i].Name;
  return nullptr;
}

// The command log names each started command by its short text.
struct LogNames {
  LogNames() {
    // The returned pointer is the static buffer of APP_GetCommandTip, so a name fetched for the
    // log overwrites a tip that other code still holds.
    APP_CommandTipHook = [](long id) -> const char* { return APP_GetCommandTip(id); };
  }
} logNames;

}  // namespace

// A result of 0 means that the row exists, not that it has a text: id 103 gives 0 with an empty
// prompt. Callers therefore test the first character as well.
int APP_FindCommandText(long id, char* prompt, char* tip) {
  const APP_CommandTextRec* r = Find(id);
  if (!r) return -1;
  // The limit counts bytes without the NUL, so a prompt buffer must hold 81 bytes and a tip buffer
  // 31. The caller's real size is not known here.
  if (prompt) sjis::CopyBounded(prompt, APP_COMMAND_PROMPT_MAX + 1, r->Prompt);
  if (tip) sjis::CopyBounded(tip, APP_COMMAND_TIP_MAX + 1, r->Tip);
  return 0;
}

// Tries the sources in turn and takes the first non-empty tip, so a table text wins over a slot,
// plug-in or customisable command with the same id. Callers that keep the text must copy it before
// the next call.
char* APP_GetCommandTip(long id) {
  static char tip[APP_COMMAND_TIP_MAX + 1];
  tip[0] = '\0';
  if (APP_FindCommandText(id, nullptr, tip) == 0 && tip[0]) return tip;
  // A personal-box slot's own tip.
  char slotPrompt[81], slotTip[31], slotParams[81];
  // A slot that exists but has an empty tip does not end the search.
  if (API_FindUserCommand(id, slotPrompt, slotTip, slotParams) && slotTip[0]) {
    sjis::CopyBounded(tip, sizeof tip, slotTip);
    return tip;
  }
  // A plug-in's command names its own tip.
  char prompt[256] = {}, own[256] = {}, param[1024] = {};
  // The id is checked before the cast because a negative one would turn into a large unsigned
  // number, -1 into 4294967295 with a 32-bit unsigned. Only the tip is used from the three texts
  // filled in.
  if (id > 0 && API_PluginCommandMessage(static_cast<unsigned>(id), prompt, own, param) == 0 && own[0]) {
    sjis::CopyBounded(tip, sizeof tip, own);
    return tip;
  }
  // Last source; with no name either, the result is an empty string and never null.
  const char* name = CustomisableName(id);
  sjis::CopyBounded(tip, sizeof tip, name ? name : "");
  return tip;
}

char* APP_GetCommandHelp(long id) {
  static char help[APP_COMMAND_PROMPT_MAX + 1];
  // Needed because the buffer outlives the call: when no source has the id, the previous command's
  // help would otherwise be returned.
  help[0] = '\0';
  // Many rows have a tip but no prompt. For id 602 the row is found, help stays empty and the
  // search goes on to the slots.
  if (APP_FindCommandText(id, help, nullptr) == 0 && help[0]) return help;
  char slotPrompt[81], slotTip[31], slotParams[81];
  // No test for an empty prompt is needed, as no further source follows and an empty text is a
  // valid answer.
  if (API_FindUserCommand(id, slotPrompt, slotTip, slotParams)) sjis::CopyBounded(help, sizeof help, slotPrompt);
  return help;
}
