/*
 * Registers a window as an OLE drop target and turns the system's drag calls into the owner's
 * handlers. Entering a drag records whether it carries files, moving asks whether the place takes
 * them, and a drop fetches the paths and passes them on. The owner and the system share the target
 * by reference count, so it can outlive its owner with empty handlers.
 */
#include <windows.h>
#include <ole2.h>
#include <shellapi.h>

#include "platform/file_drop_win.h"

#include <utility>

#include "platform/shell_win.h"

namespace diascope {

// The COM object the system calls during a drag. The system may hold it a
// moment past the registration, so it is counted, and the owner takes its
// handlers away before letting go of it.
// https://learn.microsoft.com/windows/win32/api/oleidl/nn-oleidl-idroptarget
class FileDropTarget::Target final : public IDropTarget {
 public:
  explicit Target(FileDropHandlers handlers) : handlers_(std::move(handlers)) {}

  // With the handlers empty, a late call from the system accepts nothing and reaches none of the
  // owner's state.
  void Forget() {
    handlers_ = {};
    files_ = false;
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
    if (!object) return E_POINTER;
    if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_IDropTarget)) {
      *object = static_cast<IDropTarget*>(this);
      AddRef();
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++count_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --count_;
    if (left == 0) delete this;
    return left;
  }

  HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD, POINTL point, DWORD* effect) override {
    FORMATETC format = FilesFormat();
    // Asked once on entry, because DragOver receives no data object; the answer holds until the
    // drag leaves or drops.
    files_ = data && data->QueryGetData(&format) == S_OK;
    return DragOver(0, point, effect);
  }
  HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL point, DWORD* effect) override {
    if (!effect) return E_INVALIDARG;
    *effect = Takes(point, *effect) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE DragLeave() override {
    files_ = false;
    if (handlers_.gone) handlers_.gone();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD, POINTL point, DWORD* effect) override {
    if (!effect) return E_INVALIDARG;
    // Decided first, since the next steps overwrite the allowed effects and clear files_.
    const bool take = data && Takes(point, *effect);
    *effect = DROPEFFECT_NONE;
    // A drop brings no separate DragLeave from the system, so the gone handler is run here, for
    // refused drops too and before dropped.
    DragLeave();
    if (!take) return S_OK;
    FORMATETC format = FilesFormat();
    STGMEDIUM medium{};
    if (FAILED(data->GetData(&format, &medium))) return S_OK;
    std::vector<std::string> paths;
    if (medium.tymed == TYMED_HGLOBAL && medium.hGlobal) {
      paths = DropPaths(static_cast<HDROP>(medium.hGlobal));
    }
    ::ReleaseStgMedium(&medium);
    if (paths.empty() || !handlers_.dropped) return S_OK;
    *effect = DROPEFFECT_COPY;
    handlers_.dropped(paths, POINT{point.x, point.y});
    return S_OK;
  }

 private:
  ~Target() = default;

  static FORMATETC FilesFormat() { return FORMATETC{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL}; }

  // Files, a source that lets them be copied, and a place that takes them.
  bool Takes(POINTL point, DWORD allowed) {
    // A source allowing copy and move (1 | 2 = 3) passes the mask; one allowing only move (2)
    // fails it, and the place is not asked.
    return files_ && (allowed & DROPEFFECT_COPY) && handlers_.over && handlers_.over(POINT{point.x, point.y});
  }

  ULONG count_ = 1;  // the owner's
  FileDropHandlers handlers_;
  bool files_ = false;
};

// https://learn.microsoft.com/windows/win32/api/ole2/nf-ole2-oleinitialize
// https://learn.microsoft.com/windows/win32/api/ole2/nf-ole2-registerdragdrop
FileDropTarget::FileDropTarget(HWND window, FileDropHandlers handlers)
    : window_(window), ole_(SUCCEEDED(::OleInitialize(nullptr))), target_(new Target(std::move(handlers))) {
  registered_ = ole_ && SUCCEEDED(::RegisterDragDrop(window_, target_));
}

FileDropTarget::~FileDropTarget() {
  // Revoking comes first so that no new drag finds the target, and OLE is closed last because the
  // revocation still needs it.
  if (registered_) ::RevokeDragDrop(window_);
  target_->Forget();
  target_->Release();
  if (ole_) ::OleUninitialize();
}

}  // namespace diascope
