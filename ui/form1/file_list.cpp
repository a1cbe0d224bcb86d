// The window's side of the refresh: the refresh command, and the file table and annual-plan choosers that
// the engine's file-list reports fill.
#include "ui/constants_panel.h"
#include "ui/file_table.h"
#include "ui/ostrand.h"

void TForm1::ToolButton1Click() {
    SubmitJob(JobRequest::Refresh());
}

void TForm1::OnFileCountReply(int count) {
    // A new reading empties the plan choosers: until it completes, the constants shown are not the panel's,
    // and a save would write plans the choosers lost. The panel shown is known again at its end.
    panelConstants_.reset();
    shownPanel_.reset();
    Constants->ResetPlans();
    Files->BeginListing(count);
}

void TForm1::OnFileInfoReply(const FileInfo& info, bool readable) {
    Files->TakeFile(info, readable);
}

void TForm1::OnFreeSpaceReply(int freeBytes) {
    Files->TakeFreeSpace(freeBytes);
}

void TForm1::ShowListedFiles() {
    // The choosers stay without a selection until the constants set one.
    if (Files->ShowListing())
        Constants->ListPlanFiles(Files->Files(), Files->Answered());
}

void TForm1::ResetFileGrid() {
    Files->Reset();
}
