/*
 * Ties each frame class to a name, a creating function and its text rows in one array, from which
 * two lookups are built. ModuleFrameClasses turns the array into the name-to-creator collection,
 * while QirKaSetupLanguageTable gathers the shared texts and then the rows of the frames. The
 * creators use that text table in turn: a frame is built first and then has its texts replaced.
 * Both results are built on the first call and kept for the rest of the run.
 */
#include "modular_setup/frames/ui/uModuleFrames.h"

#include <algorithm>
#include <set>
#include <vector>

#include "modular_setup/frames/ui/uFrameCaptions.h"
#include "modular_setup/frames/ui/uMBase.h"
#include "modular_setup/frames/ui/uMBaseRS.h"
#include "modular_setup/frames/ui/uMR59.h"
#include "modular_setup/frames/ui/uMQel2_2.h"
#include "modular_setup/frames/ui/uMQel2.h"
#include "modular_setup/frames/ui/uMAccel.h"
#include "modular_setup/frames/ui/uMAccFast.h"
#include "modular_setup/frames/ui/uMEKU6.h"
#include "modular_setup/frames/ui/uMUZD.h"
#include "modular_setup/frames/ui/uMGulvo.h"
#include "modular_setup/frames/ui/uMK7W4.h"
#include "modular_setup/frames/ui/uMK7W3.h"
#include "modular_setup/frames/ui/uMK3_8.h"
#include "modular_setup/frames/ui/uMDRUV.h"
#include "modular_setup/frames/ui/uMOMT7.h"
#include "modular_setup/frames/ui/uMPress.h"
#include "modular_setup/frames/ui/uMGV9.h"
#include "modular_setup/uSetupTexts.h"
#include "modular_setup/ui/uFrameTexts.h"
#include "modular_setup/ui/uMainTexts.h"

namespace modsetup {

namespace {
// A frame made by the registry shows its design texts in the program's language.
template <class TFrame>
TBaseFrame* CreateTranslated(QWidget* Owner, uint16_t ModuleClass, uint16_t ModuleVersion, uint16_t ModulePCVersion,
                             const std::string& ModulePassWord, const std::string& ModuleName,
                             TAccessMode CustomerCode)
{
    // The frame has to exist before its texts can be exchanged, so creation comes first and the
    // caller receives a frame that is already translated.
    TBaseFrame* f =
        CreateFrame<TFrame>(Owner, ModuleClass, ModuleVersion, ModulePCVersion, ModulePassWord, ModuleName, CustomerCode);
    TranslateDesignTexts(f, QirKaSetupLanguageTable());
    return f;
}

using TTexts = std::span<const language1v1::TLanguageRes> (*)();

// FrameClass takes a CreateTranslated instance; with plain CreateFrame the page would open without
// the translation step.
struct TFrameUnit {
    const char* Name; // as in the registration table (uFrameRegistry.cpp)
    TFrameClassRef FrameClass;
    TTexts Texts;     // the frame's rows of the text table; null: none
};

// One line per frame.
const TFrameUnit cFrameUnits[] = {
    {"TMBase", CreateTranslated<TMBase>, MBaseTexts},
    {"TMBaseRS", CreateTranslated<TMBaseRS>, MBaseRSTexts},
    {"TMR59", CreateTranslated<TMR59>, OneChannelTexts},
    {"TMJW", CreateTranslated<TMJW>, OneChannelTexts},
    {"TMQel2", CreateTranslated<TMQel2>, Qel2Texts},
    {"TMQel2_3", CreateTranslated<TMQel2_3>, Qel2_3Texts},
    {"TMQel2_2", CreateTranslated<TMQel2_2>, Qel2_2Texts},
    {"TMAccel", CreateTranslated<TMAccel>, nullptr},
    {"TMAccFast", CreateTranslated<TMAccFast>, nullptr},
    {"TMEKU6", CreateTranslated<TMEKU6>, MEKU6Texts},
    {"TMUZD", CreateTranslated<TMUZD>, MUZDTexts},
    {"TMGulvo", CreateTranslated<TMGulvo>, MGulvoTexts},
    {"TMK7W4", CreateTranslated<TMK7W4>, MK7W4Texts},
    {"TMK7W3", CreateTranslated<TMK7W3>, MK7W3Texts},
    {"TMK3_8", CreateTranslated<TMK3_8>, MK3_8Texts},
    {"TMDRUV", CreateTranslated<TMDRUV>, MEKU6Texts},
    {"TMOMT7", CreateTranslated<TMOMT7>, MOMT7Texts},
    {"TMPress", CreateTranslated<TMPress>, MPressTexts},
    {"TMGV9", CreateTranslated<TMGV9>, MGV9Texts},
};
} // namespace

const TFrameClassRefs& ModuleFrameClasses()
{
    // A local static is filled once, on the first call, and later callers share the same object by
    // reference.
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
        // Rows are told apart by the address of their TResString, not by wording: two objects with
        // the same German text keep a row each.
        std::set<const TResString*> have;
        // A text several frames share (their record groups, say) is one row.
        auto add = [&t, &have](std::span<const language1v1::TLanguageRes> rows) {
            // The first row for a text wins. TMR59 and TMJW both name OneChannelTexts, so the
            // second pass over it adds nothing; the shared tables added first likewise take
            // precedence over a frame's own rows.
            for (const auto& r : rows)
                if (have.insert(r.P).second) t.push_back(r);
        };
        add(SetupBaseTexts());
        add(FrameBaseTexts());
        add(MainWindowTexts());
        add(FrameCaptionTexts());
        add(SharedDesignTexts());
        // TMAccel and TMAccFast carry a null pointer here, which must be skipped and not called.
        for (const auto& u : cFrameUnits)
            if (u.Texts) add(u.Texts());
        return t;
    }();
    // The returned span looks into the static vector, which is not changed after it is built, so
    // callers may keep it.
    return table;
}

} // namespace modsetup
