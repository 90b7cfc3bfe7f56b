TekumaPattern Ver1.0
Grid;
LINE 0, 0, DX, 0;
LINE 0, 0, 0, DY;
CIRCLE DX/2, DY/2, 0.25;
ARC 0, 0, OF, 0, 90;
