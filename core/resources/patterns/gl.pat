TekumaPattern Ver1.0
‚f‚k;
LINE 0,0,DX,0;
LINE 0,0,-2,-2;
