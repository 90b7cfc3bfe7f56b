TekumaPattern Ver1.0
O–{ü;
LINE 0,0,0,DY;
LINE 1,0,1,DY;
LINE 2,0,2,DY;
