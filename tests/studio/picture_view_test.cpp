/*
 * Checks that a picture list's view and thumbnail size survive being stored as text, and that
 * damaged text falls back to defaults.
 */
#include "studio/picture_view.h"

#include <gtest/gtest.h>

#include <string>

namespace diascope {
namespace {

TEST(PictureView, WhatIsStoredReadsBack) {
  for (const PictureView view : {PictureView{true, kLeastThumbnailBox}, PictureView{false, kLargestThumbnailBox},
                                 PictureView{true, 160}}) {
    EXPECT_EQ(ParsePictureView(StorePictureView(view)), view) << StorePictureView(view);
  }
}

TEST(PictureView, APartThatDoesNotReadIsANewStudios) {
  const PictureView fresh;
  // The parts fall back separately: "grid 96" keeps 96 but takes the default view, and "thumbnails
  // 63" keeps the view but takes the default size. Extra words after the number discard both.
  const struct {
    const char* stored;
    PictureView view;
  } cases[] = {
      {"", fresh},
      {"thumbnails", {true, kDefaultThumbnailBox}},
      {"details 96", {false, 96}},
      {"grid 96", {false, 96}},
      {"thumbnails 63", {true, kDefaultThumbnailBox}},
      {"thumbnails 257", {true, kDefaultThumbnailBox}},
      {"thumbnails -100", {true, kDefaultThumbnailBox}},
      {"thumbnails 1e2", {true, kDefaultThumbnailBox}},
      {"thumbnails 99999999999999999999", {true, kDefaultThumbnailBox}},
      {"thumbnails 100 and more", fresh},
  };
  for (const auto& c : cases) EXPECT_EQ(ParsePictureView(c.stored), c.view) << c.stored;
}

}  // namespace
}  // namespace diascope
