TekumaPattern Ver1.0
…•½ü;
LINE 0,0,DX,0;
