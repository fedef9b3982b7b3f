#pragma once
// Texts of the viewer's main window and chart, and the viewer's language table
// (English, German, French per row). German is the built-in text.
#include "foundation/uLanguage1V2.h"
#include "foundation/uResString.h"

#include <span>

// Title, caption and messages
extern TResString rsViewerQir;          // "QIR"
extern TResString rsViewerName;         // "Viewer "
extern TResString rsViewerV;            // "V"
extern TResString rsViewerOemName;      // "Jov-Fyn Viewer "
extern TResString rsSaveSettingsQuestion; // "Sollen die aktuellen Einstellungen gespeichert werden ?"
extern TResString rsZoomHint;
extern TResString rsSaveFileFirst;      // "Bitte zuerst die Datei speichern !"
extern TResString rsTemplateNotRead;    // "Die Vorlage [%s] kann nicht gelesen werden !"
extern TResString rsTemplateTooLarge;   // "Sie ist größer als 16 MiB."
extern TResString rsReadingFile;        // "Datei lesen.."
extern TResString rsReadAbort;          // "Abbruch"
extern TResString rsBlock;              // "Block"
extern TResString rsFileCannotOpen;     // "Datei [%s] kann nicht geöffnet werden !"
extern TResString rsFatalError;         // "Es ist ein schwerwiegender Fehler aufgetreten !"
extern TResString rsLoadMemoryFull;     // "Nicht genügend Arbeitsspeicher für die Datei [%s]: ... bis Block %s gelesen ..."
extern TResString rsLoadNoMemory;       // "Nicht genügend Arbeitsspeicher für die Datei [%s]: ... Es wurde nichts geladen !"
extern TResString rsLoadDefectShown;    // "Angezeigt wird, was gelesen werden konnte: die Messwerte bis %s."
extern TResString rsLoadDefectNoValues; // "Bis dorthin enthält die Datei keine Messwerte."
extern TResString rsBackExcl;           // "Zurück!"
extern TResString rsBack;               // "Zurück"

// Annotations
extern TResString rsTextModify;         // "Texte ändern oder verschieben"
extern TResString rsTextInsert;         // "Text einfügen"
extern TResString rsTextDelete;         // "Löschen"
extern TResString rsTextInsertXY1;      // "X1, Y1 einfügen"
extern TResString rsTextInsertXY2;      // "X2, Y2 einfügen"
extern TResString rsTextInsertDXY;      // "X2-X1, Y2-Y1 einfügen"
extern TResString rsTableTime;          // "Zeit"
extern TResString rsGoToCaption;        // "Sprung zur gewünschten Zeit"
extern TResString rsGoToLabel;          // "Bitte Zeit eingeben :"
extern TResString rsGoToInvalid;        // "Bitte korrekte Zeit eingeben :"

// Menus
extern TResString rsMenFile, rsMenFileOpen, rsMenFileOpenAgain, rsMenFileSave, rsMenFileSaveAs,
    rsMenFileTemplateUse, rsMenFileTemplateSave, rsMenFileExportText, rsMenFileExportBmp, rsMenFileExportJpg,
    rsMenFilePrintPreview, rsMenFilePrint, rsMenFilePrintReport, rsMenFileExit;
extern TResString rsMenView, rsMenViewGraph, rsMenViewTable, rsMenViewCfg;
extern TResString rsMenGraph, rsMenGraphGrid, rsMenGraphAxis, rsMenBottom, rsMenLeft, rsMenRight,
    rsMenGraphCursor, rsMenGraphCursor1, rsMenGraphCursor2, rsMenGraphExtended, rsMenGraphFunc,
    rsMenGraphFuncIntegral, rsMenGraphFuncFlow, rsMenGraphFuncCalc, rsMenGraphFuncLimit,
    rsMenGraphCheckboxes, rsMenGraphLimits, rsMenGraphScale, rsMenUndo;
extern TResString rsMenTable, rsMenTableGotoTime, rsMenTableGotoTMin;
extern TResString rsMenCfg;

// Hints of the speed buttons
extern TResString rsHintOpen, rsHintSave, rsHintPrint, rsHintGraph, rsHintTable, rsHintCfg, rsHintGridBottom,
    rsHintGridLeft, rsHintGridRight, rsHintFixBottom, rsHintFixLeft, rsHintFixRight, rsHintCursor1,
    rsHintCursor2, rsHintScale, rsHintUndo, rsHintGotoTime, rsHintGotoTMin;

// The viewer's rows (the foundation's rows for the message boxes come first at start).
std::span<const TLanguageRes> ViewerLanguageTable();
