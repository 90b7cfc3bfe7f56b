TekumaPattern Ver1.0
ƒŒƒ“ƒK;
; ƒŒƒ“ƒKÏ‚İ‚Ì–Ú’n
LINE 0, 0.5, DX, 0.5;
ARC DX/2, DY, DY/2, 0, 180;
CIRCLE OF, -1.25, 2.5e3;
