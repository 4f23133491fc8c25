#pragma once
// The file viewer's commands as the main window carries them out: the same questions, the
// same work with progress and Stop, and the same adjustment of the analysis as the window's
// own commands (TfrmMain::RunFileOp), so that the window's tree, list and totals follow.
//
// "Add to zip" is offered only once the zip dialog's part has put its hook in place
// (TfrmMain::addToZip).

#include "ui/viewer/TViewerOperations.h"

namespace kf::ui {

class TfrmMain;

class TMainViewerOperations final : public TViewerOperations {
public:
    explicit TMainViewerOperations(TfrmMain &window) : mWindow(window) {}

    [[nodiscard]] bool Available(TCommand command) const override;
    void Run(const TRequest &request, std::function<void(const TOutcome &)> done) override;

private:
    TfrmMain &mWindow;
};

} // namespace kf::ui
