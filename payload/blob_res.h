#pragma once
// The payload reader: opens the program's own file, checks the host header and
// loads the records the run needs into process-wide state. Every failure is an
// EInOutError (or the picture decoder's EPictureError) for start-up's "Error" box.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "payload/blob_format.h"
#include "payload/show_options_block.h"
#include "payload/slide_captions_block.h"
#include "platform/picture.h"

namespace diascope {

constexpr size_t kMaxSlides = 100;

// Slides numbered 1..Count() in payload order.
class SlideList {
 public:
  uint8_t Count() const { return uint8_t(pictures_.size()); }
  Picture& Slide(int number) const { return *pictures_.at(size_t(number - 1)); }
  void Append(std::unique_ptr<Picture> picture) { pictures_.push_back(std::move(picture)); }
  void Clear() { pictures_.clear(); }

 private:
  std::vector<std::unique_ptr<Picture>> pictures_;
};

// Process-wide state, filled once by LoadPayload before any window exists.
extern PayloadDefaults gPayloadDefaults;
extern std::string gSaverName;
extern std::unique_ptr<Picture> gTitlePicture;
extern SlideList gSlideList;
extern std::string gWebAddress;
// From the block after the records; the defaults when there is none.
extern ShowOptions gShowOptions;
// From the block after the options, one per slide; empty when there is none
// or it is damaged.
extern std::vector<SlideCaption> gSlideCaptions;
extern std::string gPayloadPath;

struct Blob {
  uint8_t type = 0;
  std::vector<uint8_t> data;  // exactly the record's size bytes
};

// Loads the running program's payload: defaults, name, either the title
// picture (with_slides false) or the slides and the web address, and the show
// options.
void LoadPayload(bool with_slides);
// The same for a given file.
void LoadPayloadFrom(const std::string& path, bool with_slides);
void FreePictures();

void OpenPayload(const std::string& path);
void ClosePayload();
Blob ReadBlob();
bool ReadStringBlob(std::string& text);
void ReadDefaultsBlob(PayloadDefaults& defaults);
bool ReadPictureBlob(std::unique_ptr<Picture>& picture);
// What the bytes after the last record hold, with the slides' captions when
// asked; never throws.
ShowOptions ReadShowOptions(std::vector<SlideCaption>* captions = nullptr);
[[noreturn]] void RaiseCorruptBlob();

}  // namespace diascope
