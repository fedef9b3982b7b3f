#pragma once
// The OEM edition switch: it selects the OEM titles, names, defaults and data
// folder. False in every program of this suite.
inline bool QuendalEdition = false;
