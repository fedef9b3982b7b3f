#include "modular_setup/frames/ui/uModuleFrames.h"

#include <set>
#include <vector>

#include "modular_setup/frames/ui/uMBase.h"
#include "modular_setup/frames/ui/uMBaseRS.h"
#include "modular_setup/frames/ui/uMR59.h"
#include "modular_setup/frames/ui/uMQel2_2.h"
#include "modular_setup/frames/ui/uMQel2.h"
#include "modular_setup/frames/ui/uMAccel.h"
#include "modular_setup/frames/ui/uMAccFast.h"
#include "modular_setup/frames/ui/uMEKU6.h"
#include "modular_setup/frames/ui/uMUZD.h"
#include "modular_setup/uSetupTexts.h"
#include "modular_setup/ui/uFrameTexts.h"
#include "modular_setup/ui/uMainTexts.h"

namespace modsetup {

namespace {
using TTexts = std::span<const language1v1::TLanguageRes> (*)();

struct TFrameUnit {
    const char* Name; // as in the registration table (uFrameRegistry.cpp)
    TFrameClassRef FrameClass;
    TTexts Texts;     // the frame's rows of the text table; null: none
};

// One line per frame.
const TFrameUnit cFrameUnits[] = {
    {"TMBase", CreateFrame<TMBase>, nullptr},
    {"TMBaseRS", CreateFrame<TMBaseRS>, nullptr},
    {"TMR59", CreateFrame<TMR59>, OneChannelTexts},
    {"TMJW", CreateFrame<TMJW>, OneChannelTexts},
    {"TMQel2", CreateFrame<TMQel2>, Qel2Texts},
    {"TMQel2_3", CreateFrame<TMQel2_3>, Qel2_3Texts},
    {"TMQel2_2", CreateFrame<TMQel2_2>, nullptr},
    {"TMAccel", CreateFrame<TMAccel>, nullptr},
    {"TMAccFast", CreateFrame<TMAccFast>, nullptr},
    {"TMEKU6", CreateFrame<TMEKU6>, nullptr},
    {"TMUZD", CreateFrame<TMUZD>, nullptr},
};
} // namespace

const TFrameClassRefs& ModuleFrameClasses()
{
    static const TFrameClassRefs refs = [] {
        TFrameClassRefs r;
        for (const auto& u : cFrameUnits) r.emplace(u.Name, u.FrameClass);
        return r;
    }();
    return refs;
}

std::span<const language1v1::TLanguageRes> QirKaSetupLanguageTable()
{
    static const std::vector<language1v1::TLanguageRes> table = [] {
        std::vector<language1v1::TLanguageRes> t;
        std::set<const TResString*> have;
        // A text several frames share (their record groups, say) is one row.
        auto add = [&t, &have](std::span<const language1v1::TLanguageRes> rows) {
            for (const auto& r : rows)
                if (have.insert(r.P).second) t.push_back(r);
        };
        add(SetupBaseTexts());
        add(FrameBaseTexts());
        add(MainWindowTexts());
        for (const auto& u : cFrameUnits)
            if (u.Texts) add(u.Texts());
        return t;
    }();
    return table;
}

} // namespace modsetup
