#pragma once
// The studio's main window: the show's pictures, its settings, the live
// preview, and building the saver on a worker thread.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_drop_win.h"
#include "platform/form_win.h"

#include <commctrl.h>

#include "platform/list_columns_win.h"
#include "platform/list_view_win.h"
#include "platform/menu_bar_win.h"
#include "platform/thumbnail_grid_win.h"
#include "studio/build_job.h"
#include "studio/picture_look_win.h"
#include "studio/picture_view.h"
#include "studio/preview_player_win.h"
#include "studio/show_document.h"
#include "studio/show_history.h"
#include "studio/show_problems.h"
#include "studio/thumbnail_shelf.h"

namespace diascope {

class StudioForm : public Form {
 public:
  enum ControlId : int {
    NewBtn = 100,
    OpenBtn,
    SaveBtn,
    SaveAsBtn,
    BuildBtn,
    TryBtn,
    FolderBtn,
    StatusLabel,
    BuildProgress,
    CancelBtn,
    PictureList,
    AddBtn,
    RemoveBtn,
    UpBtn,
    DownBtn,
    NameLabel,
    NameEdit,
    NameRuleLabel,
    TitleLabel,
    TitleEdit,
    TitleBrowseBtn,
    UrlLabel,
    UrlEdit,
    KeyLabel,
    KeyCombo,
    EffectLabel,
    EffectCb,
    ScalingLabel,
    ScalingCb,
    OrderLabel,
    SeqRadio,
    RndRadio,
    TransLabel,
    TransTrack,
    TransValue,
    SustainLabel,
    SustainTrack,
    SustainValue,
    FitLabel,
    FitCombo,
    QualityLabel,
    QualityTrack,
    QualityValue,
    PreviewPane,
    PlayBtn,
    NextBtn,
    ScreenCb,
    HelpBtn,
    ProblemsLabel,
    ProblemsPane,
    PlacementLabel,
    PlacementCb,
    MonitorsLabel,
    MonitorsCb,
    MotionLabel,
    MotionCb,
    RandomOrderLabel,
    RandomOrderCb,
    CaptionLabel,
    CaptionCb,
    CornerLabel,
    CornerCb,
    ClockLabel,
    ClockCb,
    ClockMonitorsLabel,
    ClockMonitorsCb,
    PairsCheck,
    ThumbSizeLabel,
    ThumbSizeTrack,
  };
  // Commands of the menu (and keys) alone; the others are their buttons' ids.
  enum CommandId : int {
    UndoCmd = 900,
    RedoCmd,
    SelectAllCmd,
    ExitCmd,
    AboutCmd,
    SortNameCmd,
    SortTakenCmd,
    PictureSettingsCmd,
    PreviousCmd,  // the preview's previous slide
    ScreenCmd = 910,  // one for each screen size of the preview, in its list's order
    RecentCmd = 930,  // one for each recent show, newest first
    DetailsCmd = 940,  // the pictures as the detail list
    ThumbnailsCmd,     // the pictures as a grid of thumbnails
  };

  StudioForm();
  ~StudioForm() override;

  // Opens a show file given on the command line; an error is shown.
  void OpenAtStart(const std::string& path);

 protected:
  void FormCreate() override;
  void FormShow() override;
  void Click(int id) override;
  void Change(int id) override;
  bool Timer(UINT_PTR id) override;
  bool Message(UINT msg, WPARAM wparam, LPARAM lparam, LRESULT& result) override;

 private:
  // The menu's and the keys' commands: a button's acts only while the button
  // is enabled, as the menu shows it.
  void Command(int id);
  std::vector<MenuSpec> Menus() const;

  // Files.
  void NewShow();
  void OpenShow();
  bool OpenFile(const std::string& path);
  bool SaveShow(bool ask_for_name);
  // Lists the show file first in the File menu and the studio's memory.
  void UsedShow(const std::string& path);
  void ShowRecent();
  // True when the show may be replaced or the window closed: nothing unsaved,
  // or the user saved it or chose to drop the changes.
  bool MayDiscard();
  void AskToClose();

  // Pictures.
  void AddPictures();
  // Folders bring the pictures directly in them; all go in before row `at`
  // (past the last: at the end).
  void AddPaths(const std::vector<std::string>& paths, size_t at = SIZE_MAX);
  void RemovePictures();
  void MovePictures(bool up);
  // Dragging the chosen pictures within the list: the mouse is held by the
  // window, the gap under it marked, and the drop is one undo step.
  void StartDrag();
  void Dragged(POINT screen);
  // Held at or beyond the list's top or bottom edge, the drag scrolls the
  // list at each tick of a timer.
  void DragScroll();
  void EndDrag(bool drop);
  // Files dragged from the file manager: over the list, the gap they would
  // go to is marked and they are taken; elsewhere not.
  bool FilesOver(POINT screen);
  // After an edit of the pictures: one undo step, the list shown again with
  // `chosen` its chosen rows.
  void PicturesEdited(ShowContent before, const std::vector<size_t>& chosen);
  // One undo step; the chosen pictures stay chosen where they go.
  void SortPictures(PictureSort by);
  // The chosen pictures' own fit, format and quality, set together; one undo step.
  void SetPictureSettings();
  void PictureLooked(std::unique_ptr<PictureLook> look);
  // The grid: shown or not, its thumbnails' size from the slider, a copy
  // made at that size, and what a row's cell shows.
  void ShowView(bool thumbnails);
  void ThumbnailBoxMoved();
  void ThumbnailScaled(std::unique_ptr<ScaledLook> scaled);
  GridCell CellOf(size_t row) const;
  void FitColumns();
  void ShowPictures(int select);
  ListRow RowOf(const DocumentPicture& picture) const;
  void UpdateButtons();
  void BrowseTitle();

  // Undo and redo.
  // After an edit, with the show's content from before it; typing in the box
  // `field` is one step until another control is used.
  void Edited(ShowContent before, int field = 0);
  void StepHistory(bool redo);

  // Settings.
  void ShowSettings();
  // `field`: the box or slider being typed in or dragged; 0 for another control.
  void ReadSettings(int field = 0);
  void ShowTimes();
  // The effects the show's motion offers, the show's chosen.
  void ShowEffects();
  // The options that mean nothing as the show stands are greyed: how random
  // order goes in a sequential show, the corner without captions, the clock
  // in a classic show and its monitors without one.
  void ShowOptionStates();
  void CheckName();
  // The typed boxes the show cannot hold when they are wrong.
  TypedSettings Typed();
  // Lists the show's problems, and the last build's notes while the show is
  // the one built.
  void UpdateProblems();
  // After every change of the show: what was built is no longer it.
  void ShowChanged();

  // Build.
  void StartBuild();
  void BuildFinished(std::unique_ptr<BuildOutcome> outcome);
  void TryBuilt();
  void OpenBuiltFolder();
  void OpenManual();
  void StopBuild();

  // Preview.
  void PreviewStale();
  // A picture chosen in the list is shown in the preview while it is stopped.
  void SelectionChanged(const NMLISTVIEW& change);
  void LoadPreview();
  void PreviewFrame(std::unique_ptr<Image> frame, std::unique_ptr<std::string> error);

  // Layout.
  void Layout();
  void UpdateTitle();
  void SetStatus(const std::string& text);
  void Remember();
  void Recall();
  std::string StartFolder() const;
  // The saver's name where it can be a file's, else the show file's or "Show".
  std::string SaverFileStem() const;
  void KeepFolderOf(const std::string& path);

  ShowDocument document_;
  ShowHistory history_;
  bool showing_ = false;  // controls being filled in: their changes are not the user's
  std::string status_;
  std::string last_folder_;
  std::vector<std::string> recent_;  // newest first

  std::unique_ptr<PictureLooker> looker_;
  std::map<std::string, int> thumbnails_;  // path -> index in the list's images
  std::unique_ptr<ThumbnailGrid> grid_;
  bool looks_pending_ = false;  // looks came that the buttons and Problems have not followed
  ThumbnailShelf shelf_;
  PictureView view_;
  std::unique_ptr<ListCellTips> cell_tips_;
  std::unique_ptr<FileDropTarget> drop_target_;  // ended with the window
  bool columns_pending_ = false;  // sized again at the columns' timer
  bool dragging_ = false;
  bool drag_scrolling_ = false;
  int thumb_width_ = 0, thumb_height_ = 0;

  std::thread build_thread_;
  std::atomic<bool> build_cancel_{false};
  bool building_ = false;
  std::string building_path_;
  std::string built_path_;
  // Each change of the show, a New or Open among them, counts one up; Try it
  // and Open folder act only while the build is of the show as it now is.
  uint64_t revision_ = 0;
  uint64_t building_revision_ = 0;
  uint64_t built_revision_ = 0;
  std::vector<ShowProblem> build_notes_;  // the last build's warnings or failure
  uint64_t notes_revision_ = 0;
  std::vector<ShowProblem> problems_;
  std::string problems_text_;
  std::string title_checked_;  // the title path title_problem_ is about
  std::string title_problem_;

  std::unique_ptr<PreviewPlayer> preview_;
  bool preview_playing_ = false;
  size_t preview_first_ = 0;  // the picture the preview's show starts from
  Size preview_pane_;         // the pane's size the preview draws for
};

}  // namespace diascope
