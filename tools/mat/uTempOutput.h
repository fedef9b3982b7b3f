#pragma once
// An output file written beside its target under a temporary name and renamed
// over the target once it is complete, so that a killed or failed write never
// leaves a partial file under the target's name.
#include <string>

class TTempOutput {
public:
    // Creates the temporary file exclusively in the target's folder. Raises
    // EFCreateError when the target exists but is no regular file (a folder, a
    // device) or when the folder does not take the file.
    explicit TTempOutput(const std::string& sTarget);
    // Removes the temporary file unless it was committed.
    ~TTempOutput();
    TTempOutput(const TTempOutput&) = delete;
    TTempOutput& operator=(const TTempOutput&) = delete;

    const std::string& TempName() const { return FTemp; }
    const std::string& Target() const { return FTarget; }
    // The descriptor of the created file (open until Commit, Drop or the end);
    // ReleaseFd hands it over to the caller.
    int ReleaseFd();
    // Renames the written file over the target; EWriteError when that fails.
    void Commit();
    // Removes the temporary file now.
    void Drop();

private:
    std::string FTarget, FTemp;
    int FFd = -1;
    bool FDone = false;
};
