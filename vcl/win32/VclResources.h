#pragma once
// Resource identifiers of the class-library layer; read by the C++ code and by vcl.rc.

#define K38_IDD_PASSWORD 900
#define K38_IDC_PASSWORD_PROMPT 901
#define K38_IDC_PASSWORD_ENTRY 902
