#pragma once
// Saves that do not reach their file. The old file stays as it was (every
// save is written beside it and renamed over it); what is lost is the new
// progress, so the player is told once a run and the log says why.

#include <string>

class GameData;

// A save to path failed with the errno value error: the reason is logged once
// for each folder, naming the folder that stands where the file or its
// temporary file goes when that is what stops it (once for each such), and
// the first failure of the run raises the alert "Progress cannot be saved"
// naming the folder (the home folder as "~").
void reportFailedSave(GameData& g, const std::string& path, int error);

// The folder as the player knows it: the home folder written "~", so the
// name fits an alert box.
std::string shortFolderName(const std::string& folder);

// Whether a save has failed in this run.
bool aSaveHasFailed();

// Forgets the failures reported so far, as a new run would (for tests).
void forgetFailedSaves();
