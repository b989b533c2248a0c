#pragma once
// The studio's main window: the show's pictures, its settings, the live
// preview, and building the saver on a worker thread.
#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "platform/form_win.h"
#include "platform/list_view_win.h"
#include "studio/build_job.h"
#include "studio/picture_look_win.h"
#include "studio/preview_player_win.h"
#include "studio/show_document.h"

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
  // Files.
  void NewShow();
  void OpenShow();
  bool OpenFile(const std::string& path);
  bool SaveShow(bool ask_for_name);
  // True when the show may be replaced or the window closed: nothing unsaved,
  // or the user saved it or chose to drop the changes.
  bool MayDiscard();
  void AskToClose();

  // Pictures.
  void AddPictures();
  void AddPaths(const std::vector<std::string>& paths);
  void RemovePicture();
  void MovePicture(bool up);
  void PictureLooked(std::unique_ptr<PictureLook> look);
  void ShowPictures(int select);
  ListRow RowOf(const DocumentPicture& picture) const;
  void UpdateButtons();
  void BrowseTitle();

  // Settings.
  void ShowSettings();
  void ReadSettings();
  void ShowTimes();
  void CheckName();

  // Build.
  void StartBuild();
  void BuildFinished(std::unique_ptr<BuildOutcome> outcome);
  void TryBuilt();
  void OpenBuiltFolder();
  void OpenManual();
  void StopBuild();

  // Preview.
  void PreviewStale();
  void LoadPreview();
  void PreviewFrame(std::unique_ptr<Image> frame, std::unique_ptr<std::string> error);

  // Layout.
  void Layout();
  void UpdateTitle();
  void SetStatus(const std::string& text);
  void Remember();
  void Recall();
  std::string StartFolder() const;
  void KeepFolderOf(const std::string& path);

  ShowDocument document_;
  bool showing_ = false;  // controls being filled in: their changes are not the user's
  std::string status_;
  std::string last_folder_;

  std::unique_ptr<PictureLooker> looker_;
  std::map<std::string, int> thumbnails_;  // path -> index in the list's images
  int thumb_width_ = 0, thumb_height_ = 0;

  std::thread build_thread_;
  std::atomic<bool> build_cancel_{false};
  bool building_ = false;
  std::string building_path_;
  std::string built_path_;

  std::unique_ptr<PreviewPlayer> preview_;
  bool preview_playing_ = false;
};

}  // namespace diascope
