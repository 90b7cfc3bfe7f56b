TekumaPattern Ver1.0
Îü;
LINE 0,0,0,DY;
