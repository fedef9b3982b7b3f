#pragma once
// Loads a fixture file into a model on the calling thread, as the window's
// load ends, with every curve shown on the left axis unless told otherwise.
#include "viewer/FileThread.h"

#include <gtest/gtest.h>

namespace vfix {

inline void LoadShown(TDataBase& db, const std::string& file, bool bShowAll = true)
{
    int final = 0;
    FileLoadStart(db, file);
    TFileThread::Load(db, [&](int Index, const std::string&) { if (Index < 0) final = Index; },
                      [] { return false; });
    ASSERT_EQ(final, faCOMPLETE);
    FileLoadComplete(db, ".qis", "");
    if (bShowAll)
        for (int k = 0; k < db.Curve_Count(); ++k) db.Curve_AxisSet(k, 1);
}

} // namespace vfix
