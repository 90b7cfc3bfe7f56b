// The open-project and window lists.
#include <gtest/gtest.h>

#include <cstring>

#include "core/database/filedata.h"
#include "core/database/filelist.h"
#include "core/database/tests/fixture.h"
#include "core/database/windowdata.h"

namespace {

class FileList : public ::testing::Test {
 protected:
  void TearDown() override { list.Clear(); }
  // Declared before the list, the log is built first and destroyed last, so it covers the list's
  // whole life.
  fixture::LogCapture log;
  CAD_FileWindowList list;
};

}  // namespace

TEST_F(FileList, FileIdsStartAtTwoAndAreNeverReused) {
  EXPECT_EQ(list.InsertFile(), 2);
  EXPECT_EQ(list.InsertFile(), 3);
  EXPECT_EQ(list.InsertFile(), 4);
  EXPECT_EQ(list.DeleteFile(3), 0);
  // The freed id 3 is passed over: the next id follows the highest one given, 4.
  EXPECT_EQ(list.InsertFile(), 5);
  EXPECT_EQ(list.DeleteFile(3), -1);
  EXPECT_EQ(list.CountFile(), 3);
  EXPECT_EQ(list.GetFileId(0), 2);
  // Positions close up after a deletion: the list is now 2, 4, 5, so position 2 holds id 5 and
  // position 3 is past the end, which gives 0.
  EXPECT_EQ(list.GetFileId(2), 5);
  EXPECT_EQ(list.GetFileId(3), 0);
  std::vector<std::string> want = {"Insert File Data:ID=2", "Insert File Data:ID=3", "Insert File Data:ID=4",
                                   "Delete File Data:ID=3", "Insert File Data:ID=5"};
  // The second deletion of 3 failed and left no line, so the log has one deletion only.
  EXPECT_EQ(log.Take(), want);
}

TEST_F(FileList, WindowIdsAndViewNumbers) {
  list.InsertFile();  // 2
  list.InsertFile();  // 3
  EXPECT_EQ(list.InsertWindow(2), 1);
  EXPECT_EQ(list.InsertWindow(2), 2);
  EXPECT_EQ(list.InsertWindow(3), 3);
  EXPECT_EQ(list.FindWindow(1)->GetWindowNo(), 1);
  EXPECT_EQ(list.FindWindow(2)->GetWindowNo(), 2);
  // Window ids run through all projects, but window numbers start at 1 in each: window 3 is the
  // first of project 3.
  EXPECT_EQ(list.FindWindow(3)->GetWindowNo(), 1);
  EXPECT_EQ(list.FindWindow(3)->GetFileId(), 3);
  EXPECT_EQ(list.CountFileWindow(2), 2);
  EXPECT_EQ(list.CountFileWindow(0), 0);
  // The id of a removed last window is not given again: a handle kept
  // after a close names no other window.
  EXPECT_EQ(list.DeleteWindow(3), 0);
  EXPECT_EQ(list.InsertWindow(3), 4);
  EXPECT_EQ(list.DeleteWindow(9), -1);
  EXPECT_EQ(list.GetWindowId(0), 1);
  // This argument is a position, not an id. The windows are now 1, 2 and 4, so position 2 is
  // window 4 of project 3.
  EXPECT_EQ(list.GetWindowFileId(2), 3);
  EXPECT_EQ(list.GetWindowId(7), 0);
  // Taking the log here drops the earlier lines, leaving the next deletion alone in it.
  log.Take();
  list.DeleteWindow(2);
  EXPECT_EQ(log.Take(), std::vector<std::string>{"Delete Window Data:ID=2"});
}

TEST_F(FileList, CurrentProjectAndWindow) {
  list.InsertFile();
  list.InsertWindow(2);
  ASSERT_EQ(list.SetCurFile(2), 0);
  EXPECT_EQ(list.GetCurFile(), 2);
  EXPECT_EQ(CurFile, list.FindFile(2));
  // An unknown id leaves nothing current.
  EXPECT_EQ(list.SetCurFile(99), -1);
  EXPECT_EQ(list.GetCurFile(), 0);
  EXPECT_EQ(CurFile, nullptr);
  // Id 0 stands for no current project and cannot be selected.
  EXPECT_EQ(list.SetCurFile(0), -1);

  ASSERT_EQ(list.SetCurWindow(1), 0);
  // Unlike an unknown id such as 5, which clears the current window, -1 fails and leaves window 1
  // current.
  EXPECT_EQ(list.SetCurWindow(-1), -1);
  EXPECT_EQ(list.GetCurWindow(), 1);
  EXPECT_EQ(CurWindow, list.FindWindow(1));
  EXPECT_EQ(list.SetCurWindow(5), -1);
  EXPECT_EQ(CurWindow, nullptr);

  // Deleting the current records leaves none current.
  list.SetCurFile(2);
  list.SetCurWindow(1);
  list.DeleteWindow(1);
  EXPECT_EQ(CurWindow, nullptr);
  EXPECT_EQ(list.GetCurWindow(), 0);
  list.DeleteFile(2);
  EXPECT_EQ(CurFile, nullptr);
  EXPECT_EQ(list.GetCurFile(), 0);
}

TEST_F(FileList, WalksKeepTheCurrentRecordsAndFindByName) {
  list.InsertFile();
  list.InsertFile();
  CAD_FileData* p3 = list.FindFile(3);
  CAD_ProjectInfo info;
  p3->GetInfo(&info);
  // The search goes by the name in the project info, while the result is the path set with
  // SetFileName, so the two are made different.
  std::strcpy(info.Name, "事務所");
  p3->SetInfo(&info);
  p3->SetFileName("C:\\work\\a.kmd");
  // The project searched for is 3 and the current one is 2, so a walk that left its last stop
  // current would be noticed at the end.
  list.SetCurFile(2);
  char path[CAD_FILE_PATH_MAX] = "untouched";
  EXPECT_EQ(list.GetFileNameByName("事務所", path), 0);
  EXPECT_STREQ(path, "C:\\work\\a.kmd");
  EXPECT_EQ(list.GetFileNameByName("倉庫", path), -1);
  EXPECT_EQ(CurFile, list.FindFile(2));
}
