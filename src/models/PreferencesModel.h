#pragma once

#include "models/Prompter.h"

#include <string>

/// Where the default table folder is kept between runs (the "FileLocation" preference).
class TFileLocationStore
{
public:
    virtual ~TFileLocationStore() = default;
    /// The stored folder; empty when none is stored.
    [[nodiscard]] virtual std::string FileLocation() const = 0;
    /// Stores the folder. Raises when it cannot be stored.
    virtual void SetFileLocation(const std::string& folder) = 0;
};

/// What OK did in the application preferences dialog.
struct TPreferencesResult
{
    bool Stored = false;  ///< the folder became the default table folder
    bool Created = false; ///< the folder was created first (the folder tree must show it)
};

/// The state and rules of the "Application Preferences" dialog: the default table folder, in
/// which the dialogs that open and save tables start.
///
/// The folder is typed or chosen from the folder tree. On OK a folder that does not exist is
/// created, parents included, after the user agreed; only an existing folder is stored. The
/// dialog closes with OK whether or not anything was stored, and the main window takes the new
/// folder only when the changed flag is set.
class TPreferencesModel
{
public:
    /// Starts with the application's current default folder; OK disabled, nothing changed.
    explicit TPreferencesModel(std::string currentLocation);

    /// The folder text was changed, typed or from the tree: OK becomes enabled.
    void SetPath(const std::string& path);

    /// OK: creates the folder when it is missing and the user agrees, then stores it. Asks
    /// "'<path>' does not exist.\nDo you want to create it?" and reports "Error creating
    /// <path>'" when the folder cannot be created. A relative path is taken from the current
    /// folder and stored in full, so the default does not depend on where the program starts.
    /// An empty (or blank) folder text is stored empty without a question: no folder of the
    /// user's, the dialogs start in the program's default folder. OK is disabled again afterwards.
    TPreferencesResult Accept(TPrompter& prompter, TFileLocationStore& store);

    /// The folder text (after OK: the full path that was checked).
    [[nodiscard]] const std::string& Path() const { return FPath; }
    /// The application's default table folder (changes only when OK stored a folder).
    [[nodiscard]] const std::string& FileLocation() const { return FLocation; }
    [[nodiscard]] bool OkEnabled() const { return FOkEnabled; }
    /// Whether OK stored a new default folder.
    [[nodiscard]] bool Changed() const { return FChanged; }

private:
    std::string FLocation;
    std::string FPath;
    bool FOkEnabled = false;
    bool FChanged = false;
};
